/*
 * Runs FcInit on its own thread, which is joined before the object goes or the configuration is
 * released.
 */
#include "ui/theme/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

FontConfigWarmUp::FontConfigWarmUp() : m_reading([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
    wait();
}

void FontConfigWarmUp::wait() {
    // False once joined, so repeated calls return at once.
    if (m_reading.joinable())
        m_reading.join();
}

void FontConfigWarmUp::releaseUnused() {
    wait();
    FcConfigDestroy(FcConfigGetCurrent());
}
