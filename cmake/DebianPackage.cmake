# The Debian package, built by scripts/package.sh (cpack -G DEB): lorvane_<version>_<arch>.deb,
# installing under /usr whatever prefix the build was configured with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorvane)
set(CPACK_PACKAGE_VENDOR "Quenmoor Studio")
set(CPACK_PACKAGE_CONTACT "Quenmoor Studio" CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[Lorvane is a practice tool for musicians who play along with a recording.
It extracts a video's sound, estimates its tempo, key and A4 tuning, draws a
waveform, plays at a practice tempo and key with the pitch preserved, loops a
passage without a gap while the picture stays in step, exports practice audio,
downloads videos with yt-dlp and remembers every song's settings.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The linked libraries (Qt with its web engine, FFTW for the built-in Rubber Band, libsndfile,
# libpulse, FFmpeg's libav*) are read off the programs and the web view plugin with their versions;
# listed here is what they load or run without linking it: Qt's SVG icon plugin, the programs behind
# the resource folder's Tools links and the yt-dlp update script's download tool.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, ffmpeg, yt-dlp, curl, ca-certificates")
# Native Wayland windows; without it Qt runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
