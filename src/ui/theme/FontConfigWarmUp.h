#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own while the program starts. Fontconfig
// parses every one of its configuration files when it is first used, which takes milliseconds the
// window would otherwise spend before its first text. The window never waits for this thread: if
// it needs fonts first, fontconfig reads the configuration there as well and keeps whichever is
// ready first.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Returns once the reading is over. The application releases fontconfig's configuration when
    // it ends, so this comes first.
    void wait();
    // For a run that ends before any text is shown (--help, --version): Qt releases fontconfig's
    // configuration with its font database, which only text brings about, so this releases it.
    void releaseUnused();

private:
    std::thread m_reading;
};
