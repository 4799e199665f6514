// Saves a recent list again and again until it is killed, for the test that kills a writer in
// the middle of saving. Prints one line once the first save is complete.

#include "sessions/RecentSessions.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RECENT_JSON\n", argv[0]);
        return 2;
    }
    RecentSessions store(QString::fromLocal8Bit(argv[1]));
    for (int round = 0;; ++round) {
        // Songs of varied name length, so consecutive files differ in size.
        const QString song = QStringLiteral("/music/%1.mp4").arg(QString(round % 23 + 1, QLatin1Char('x')));
        store.upsert(song, [round](RecentSession& entry) {
            entry.title = QString::number(round);
            PracticeState state;
            state.targetBPM = 60 + round % 100;
            state.loopStart = round % 7;
            state.videoZoom = QVector<double>{0.1, 0.2, 0.5, 0.5};
            entry.song = state;
        });
        if (round == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
