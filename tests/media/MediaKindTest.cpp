/*
 * Checks how files are sorted into video, other media and neither by their extension, and that
 * being media also depends on the location being a local file.
 */
#include "media/MediaKind.h"

#include <gtest/gtest.h>

TEST(MediaKind, ClassifiesByExtension) {
    struct Case {
        const char* path;
        bool video;
        bool media;
    };
    // The upper-case MP4 must count like the lower-case endings, and a path with an unknown
    // extension or none must be neither video nor media.
    for (const Case& c : {
             Case{"/songs/Take 5.mov", true, true},
             Case{"/songs/lesson.MP4", true, true},
             Case{"/songs/clip.webm", true, true},
             Case{"/songs/broadcast.ts", true, true},
             Case{"/songs/clip.mkv", true, true},
             Case{"/songs/tune.mp3", false, true},
             Case{"/songs/tune.flac", false, true},
             Case{"/songs/tune.m4a", false, true},
             Case{"/songs/tune.wav", false, true},
             Case{"/songs/notes.txt", false, false},
             Case{"/songs/cover.png", false, false},
             Case{"/songs/unknown.zzqx", false, false},
             Case{"/songs/no-extension", false, false},
         }) {
        EXPECT_EQ(MediaKind::isVideo(QString::fromUtf8(c.path)), c.video) << c.path;
        EXPECT_EQ(MediaKind::isMedia(QUrl::fromLocalFile(QString::fromUtf8(c.path))), c.media) << c.path;
    }
}

TEST(MediaKind, OnlyLocalFilesAreMedia) {
    EXPECT_FALSE(MediaKind::isMedia(QUrl(QStringLiteral("https://example.test/song.mp4"))));
    // The video check looks only at the ending of the string, so a web address passes here
    // although the media check above refuses it.
    EXPECT_TRUE(MediaKind::isVideo(QStringLiteral("https://example.test/song.mp4")));
}
