#include "platform/VideoCodecs.h"

#include "platform/ProgramModules.h"

#include <QLibrary>

#include <cstdio>

const VideoCodecs* videoCodecs() {
    static const VideoCodecs* const codecs = []() -> const VideoCodecs* {
        QLibrary module(ProgramModules::path(QStringLiteral("liblorvane_video.so")));
        // A symbol missing from the module must fail the load here, not end the process on first use.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const auto entry = reinterpret_cast<VideoCodecsEntry>(module.resolve(videoCodecsEntryName));
        if (!entry) {
            std::fprintf(stderr, "No video decoding: %s\n", module.errorString().toUtf8().constData());
            return nullptr;
        }
        // The module stays loaded: QLibrary unloads only when asked to.
        return entry();
    }();
    return codecs;
}
