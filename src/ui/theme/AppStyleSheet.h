#pragma once

#include <QString>

class QApplication;

// The widget styles of the whole application, built from the theme's colours. Buttons choose
// their look and size through the properties ButtonStyles sets.
QString appStyleSheet();

// Makes the application always dark: Fusion, the theme's palette, its fonts and the widget styles.
void applyAppStyle(QApplication& application);
