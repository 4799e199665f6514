#pragma once

#include <QString>

// The widget styles of the whole application, built from the theme's colours. Buttons choose
// their look and size through the properties ButtonStyles sets.
QString appStyleSheet();
