/*
 * Derives the default folders from the platform's generic writable data location, with the
 * organisation name as a subfolder, and holds the table of built-in web resources.
 */
#include "SettingsDefaults.h"

#include <QDir>
#include <QStandardPaths>

QString SettingsDefaults::DataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // writableLocation returns an empty string when it cannot determine the location; the fallback
    // is .local/share under the home directory.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(QString::fromLatin1(Organisation));
}

QString SettingsDefaults::DatabaseDirectory()
{
    return QDir(DataFolder()).filePath(QStringLiteral("Database"));
}

QString SettingsDefaults::ReportDirectory()
{
    return QDir(DataFolder()).filePath(QStringLiteral("Report Templates"));
}

const std::array<SettingsDefaults::WebResource, 10> &SettingsDefaults::BuiltInResources()
{
    // Built once, on first use, as a function-local static and returned by reference, so the name
    // and URL pointers stay valid for the rest of the run.
    static const std::array<WebResource, 10> resources = {{
        {"US EPA Envirofacts", "http://www.epa.gov/enviro/"},
        {"US EPA Enviromapper", "http://www.epa.gov/enviro/html/em/"},
        {"US EPA Enforcement and Compliance History", "http://www.epa-echo.gov/echo/"},
        {"USGS Geologic Provinces", "http://tapestry.usgs.gov/physiogr/physio.html"},
        {"US EPA Sole Source Aquifer Designations", "http://www.epa.gov/safewater/sourcewater/"},
        {"ESRI/FEMA Hazard Awareness Site", "http://www.esri.com/hazards/"},
        {"EPA Local Drinking Water Information", "http://www.epa.gov/safewater/dwinfo/"},
        {"Terra Server Aerial Photographs", "http://terraserver-usa.com/"},
        {"Topozone Topographic Maps", "http://www.topozone.com/"},
        {"National Wetlands Inventory", "http://www.fws.gov/wetlands/"},
    }};
    return resources;
}
