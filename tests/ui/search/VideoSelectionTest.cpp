/*
 * Checks how an address becomes a link to one video of the site, and how the site's own addresses
 * are built. Both tests share one VideoSite value and one expected link: whatever form an accepted
 * address has, it must come out as that same link. Each test loops over a table, so another case
 * needs only another row.
 */
#include "ui/search/VideoSelection.h"
#include "ui/search/SiteAddresses.h"

#include <gtest/gtest.h>

namespace {

// The main domain, the short-link domain and the host that built links use, in that order.
const VideoSite site{QStringLiteral("youtube.com"), QStringLiteral("youtu.be"),
                     QStringLiteral("www.youtube.com")};
const QString picked = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");

} // namespace

TEST(VideoSelection, PicksOnlyWellFormedVideosOfTheSite) {
    const struct {
        const char* address;
        bool selects;
    } cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", true},
        // Other query items are dropped; the first "v" counts.
        {"https://www.youtube.com/watch?list=PL0123&v=dQw4w9WgXcQ&t=42s", true},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&v=AAAAAAAAAAA", true},
        // The main domain itself, its subdomains, any letter case and scheme.
        {"https://youtube.com/watch?v=dQw4w9WgXcQ", true},
        {"https://m.youtube.com/watch?v=dQw4w9WgXcQ", true},
        {"HTTPS://WWW.YouTube.COM/watch?v=dQw4w9WgXcQ", true},
        {"http://www.youtube.com/watch?v=dQw4w9WgXcQ", true},
        // Short links and shorts pages: the id is the path component.
        {"https://youtu.be/dQw4w9WgXcQ?si=tracking123", true},
        {"https://youtu.be/dQw4w9WgXcQ/more", true},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ", true},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ/", true},
        {"https://youtu.be/", false},
        {"https://youtu.be", false},
        {"https://www.youtube.com/shorts/", false},
        // Pages that are no single video.
        {"https://www.youtube.com/", false},
        {"https://www.youtube.com/@artist", false},
        {"https://www.youtube.com/results?search_query=dQw4w9WgXcQ", false},
        {"https://www.youtube.com/playlist?list=PL0123456789", false},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", false},
        {"https://www.youtube.com/watch/?v=dQw4w9WgXcQ", false},
        {"https://www.youtube.com/watch", false},
        {"https://www.youtube.com/watch?v", false},
        {"https://www.youtube.com/watch?vid=dQw4w9WgXcQ", false},
        // Ids of the wrong length or with a foreign character, also a line break after the id.
        {"https://www.youtube.com/watch?v=dQw4w9WgXc", false},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQQ", false},
        {"https://www.youtube.com/watch?v=dQw4w9W.XcQ", false},
        {"https://youtu.be/dQw4w9W%20cQ", false},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ%0A", false},
        // Hosts that only look like the site's.
        {"https://notyoutube.com/watch?v=dQw4w9WgXcQ", false},
        {"https://youtube.com.example.org/watch?v=dQw4w9WgXcQ", false},
        {"https://youtu.be.example.org/dQw4w9WgXcQ", false},
        {"https://www.youtube.com@example.org/watch?v=dQw4w9WgXcQ", false},
        {"file:///watch?v=dQw4w9WgXcQ", false},
    };
    for (const auto& test : cases) {
        // Names the address in a failure, which would otherwise point only at the loop.
        SCOPED_TRACE(test.address);
        const std::optional<QString> link =
            VideoSelection::watchLink(QUrl(QString::fromUtf8(test.address)), site);
        EXPECT_EQ(link.has_value(), test.selects);
        // A refused address falls back to picked, so this line tests only links that were
        // returned. For youtu.be/dQw4w9WgXcQ/more the id must move into ?v= on the www host; for
        // the address with two "v" items, AAAAAAAAAAA must not win.
        EXPECT_EQ(link.value_or(picked), picked);
    }
}

TEST(SiteAddresses, EncodeTheWholeSearchText) {
    EXPECT_EQ(SiteAddresses::homePage(site), QStringLiteral("https://www.youtube.com/"));
    EXPECT_EQ(SiteAddresses::watchLink(site, QStringLiteral("dQw4w9WgXcQ")), picked);
    const struct {
        const char* search;
        const char* query;
    } cases[] = {
        {"rock & roll", "rock%20%26%20roll"}, {"C++", "C%2B%2B"},
        {"a=b?c#d/e", "a%3Db%3Fc%23d%2Fe"},   {"Beyoncé – Halo", "Beyonc%C3%A9%20%E2%80%93%20Halo"},
        {"lesson_1-2.3~", "lesson_1-2.3~"},
    };
    // Bytes of the UTF-8 text other than letters, digits and the marks in the last row become %XX:
    // a space is %20, not a plus, and é is the two bytes C3 A9. Left bare, the & of "rock & roll"
    // would end the search_query item, and a # would turn the rest into a fragment.
    for (const auto& test : cases)
        EXPECT_EQ(SiteAddresses::searchPage(site, QString::fromUtf8(test.search)),
                  QStringLiteral("https://www.youtube.com/results?search_query=") +
                      QLatin1String(test.query));
}
