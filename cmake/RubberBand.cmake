# Rubber Band 3.1.2, built into the programs from Debian's own source (third_party/, checked against
# Debian's SHA-256) as one compilation unit. Debian's librubberband2 uses the library's built-in FFT,
# which took a third of every stretch; this build uses FFTW and optimises for the building machine's
# x86-64 level. The sound is the same: the same engines and resampler, only rounding differs (at most
# one 16-bit step, in about one sample of a million).
include(FetchContent)
FetchContent_Declare(rubberband
  URL ${CMAKE_SOURCE_DIR}/third_party/rubberband_3.1.2+dfsg0.orig.tar.xz
  URL_HASH SHA256=f944841dad344ba54d4a7c6732a9c76ef396b01a5a52b788014d0dc2c388ec1e
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE)
FetchContent_MakeAvailable(rubberband)

pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET GLOBAL fftw3)
find_package(Threads REQUIRED)

# "native" picks the highest x86-64 level (v3: AVX2 and FMA; v2: SSE4.2) this machine runs, which
# makes the stretcher about a fifth faster again; the Debian package asks for "x86-64", which every
# 64-bit PC runs. Any other value is passed to -march as it stands.
set(LORVANE_STRETCHER_CPU native CACHE STRING "The CPU the stretcher is built for: native, or a -march value")
set(stretcher_march "")
if(LORVANE_STRETCHER_CPU STREQUAL "native")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND EXISTS /proc/cpuinfo)
    file(STRINGS /proc/cpuinfo cpu_flags REGEX "^flags" LIMIT_COUNT 1)
    set(stretcher_march x86-64)
    set(level_v2 cx16 lahf_lm popcnt sse4_1 sse4_2 ssse3)
    set(level_v3 ${level_v2} avx avx2 bmi1 bmi2 f16c fma abm movbe xsave)
    foreach(level v2 v3)
      set(has_all TRUE)
      foreach(flag IN LISTS level_${level})
        if(NOT cpu_flags MATCHES " ${flag}( |$)")
          set(has_all FALSE)
        endif()
      endforeach()
      if(has_all)
        set(stretcher_march x86-64-${level})
      endif()
    endforeach()
  endif()
else()
  set(stretcher_march ${LORVANE_STRETCHER_CPU})
endif()
if(stretcher_march)
  message(STATUS "Rubber Band is built for: ${stretcher_march}")
endif()

add_library(lorvane_rubberband STATIC ${rubberband_SOURCE_DIR}/single/RubberBandSingle.cpp)
# The library's own release configuration on Linux, with FFTW in place of the built-in FFT.
target_compile_definitions(lorvane_rubberband PRIVATE ALREADY_CONFIGURED HAVE_FFTW3 FFTW_DOUBLE_ONLY
  USE_BQRESAMPLER USE_PTHREADS HAVE_POSIX_MEMALIGN NO_TIMING NO_THREAD_CHECKS NDEBUG)
target_compile_options(lorvane_rubberband PRIVATE -O3 -w $<$<BOOL:${stretcher_march}>:-march=${stretcher_march}>)
set_target_properties(lorvane_rubberband PROPERTIES CXX_STANDARD 14 POSITION_INDEPENDENT_CODE ON)
target_include_directories(lorvane_rubberband SYSTEM INTERFACE ${rubberband_SOURCE_DIR})
# clang leaves std::atomic's lock-free checks of its ring buffers to libatomic.
target_link_libraries(lorvane_rubberband PRIVATE PkgConfig::FFTW3 Threads::Threads atomic)
