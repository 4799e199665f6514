#pragma once

#include <QStringList>

// lorvane-cli still FILE --at T[,T…] --out DIR
int runStillCommand(const QStringList& arguments);
