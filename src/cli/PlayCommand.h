#pragma once

#include <QStringList>

// lorvane-cli play FILE [--target-bpm T | --speed PERCENT] [--semitones N] [--cents C]
//                       [--loop A,B] [--start SECONDS] [--seconds S] [--trace]
int runPlayCommand(const QStringList& arguments);
