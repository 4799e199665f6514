#pragma once

#include <QStringList>

// lorvane-cli analyze [--json] FILE
int runAnalyzeCommand(const QStringList& arguments);
