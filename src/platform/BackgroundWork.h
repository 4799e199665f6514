#pragma once

class QThreadPool;

// The workers for the program's own long jobs: analysing and exporting songs, probing videos,
// asking the download tool. Not Qt's global pool: Qt's painting splits large fills across that
// one and waits for them, so once our jobs took all its workers the window stopped painting.
// Its jobs are waited for as the application object goes, before anything else is torn down.
QThreadPool& backgroundWork();
