/*
 * Holds the process-wide engine factory in a function-local static and implements the clipboard
 * slot that every engine shares. The slot keeps either RTF bytes or a fragment with its writer,
 * and SetClipboardRtf drops the fragment.
 */
#include "WordEngine.h"

namespace {
WordEngine::Factory &installedFactory()
{
    static WordEngine::Factory factory;
    return factory;
}
} // namespace

QByteArray WordEngine::ClipboardRtf() const
{
    if (m_clipboardWriter) {
        // The writer runs once, on the first request. Clearing it makes later calls return the
        // cached bytes, while the fragment document stays.
        m_clipboardRtf = m_clipboardWriter();
        m_clipboardWriter = nullptr;
    }
    return m_clipboardRtf;
}

void WordEngine::SetClipboardRtf(const QByteArray &rtf)
{
    m_clipboardRtf = rtf;
    m_clipboardWriter = nullptr;
    m_clipboardDocument.reset();
}

void WordEngine::SetClipboardFragment(std::shared_ptr<const RtfDocument> document, std::function<QByteArray()> rtf)
{
    m_clipboardRtf.clear();
    m_clipboardWriter = std::move(rtf);
    m_clipboardDocument = std::move(document);
}

std::unique_ptr<WordEngine> WordEngine::Create()
{
    const Factory &factory = installedFactory();
    if (!factory)
        throw WordEngineError(QStringLiteral("No word processor engine is installed."));
    std::unique_ptr<WordEngine> engine = factory();
    if (!engine)
        throw WordEngineError(QStringLiteral("The word processor engine could not be started."));
    return engine;
}

WordEngine::Factory WordEngine::InstallFactory(Factory factory)
{
    Factory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}
