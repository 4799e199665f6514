#pragma once

#include <QStringList>

// lorvane-cli export FILE OUT [--source-bpm B] [--target-bpm T | --speed PERCENT] [--semitones N]
//                             [--cents C] [--sample-rate R] [--stretcher finer|faster]
int runExportCommand(const QStringList& arguments);
