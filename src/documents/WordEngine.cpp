#include "WordEngine.h"

namespace {
WordEngine::Factory &installedFactory()
{
    static WordEngine::Factory factory;
    return factory;
}
} // namespace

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
