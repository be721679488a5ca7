/*
 * Checks how shared links and shared text are sorted into content types, and what each type
 * implies for display. A parsed URL is judged by its host and then by its path or query, whereas
 * free text is searched for markers, so the same characters can classify differently. The
 * remaining tests pin the display name, preview shape and short-video flag of each type, and the
 * equality of shared values.
 */
#include <gtest/gtest.h>

#include "Platform/SharedContent.hpp"

namespace shared_content_tests {
namespace {

using Kind = SharedContentType;

// One input and its expected type, used by both the link table and the text table.
struct ShareCase {
    const char* value;
    Kind kind;
};

TEST(SharedContentTest, ClassifiesLinksByHostThenPath) {
    // A known host is not enough: most need something specific behind it. TikTok wants a video
    // path, or a non-empty path on its short hosts, and "/t/" counts only at the start. Apple
    // Podcasts needs a non-empty "i" query item, in lower case. Hosts and the "VIDEO" segment
    // match in any case, "notyoutube.com" does not pass as a YouTube host, and a link without a
    // scheme has no host to match.
    const std::vector<ShareCase> cases{
        {"https://www.tiktok.com/@learner/video/7301", Kind::tiktok},
        {"https://www.tiktok.com/@learner", Kind::unsupported},
        {"https://vm.tiktok.com/ZMabc/", Kind::tiktok},
        {"https://vt.tiktok.com/", Kind::unsupported},
        {"https://vt.tiktok.com", Kind::unsupported},
        {"https://www.tiktok.com/t/ZT8abc/", Kind::tiktok},
        {"https://www.tiktok.com/t/", Kind::unsupported},
        {"https://www.tiktok.com/@learner/t/abc", Kind::unsupported},
        {"https://m.tiktok.com/@a/VIDEO/1", Kind::tiktok},
        {"https://WWW.TikTok.com/@a/video/1", Kind::tiktok},
        {"https://www.instagram.com/reel/Cx1/", Kind::instagram_reel},
        {"https://instagram.com/reels/Cx1", Kind::instagram_reel},
        {"https://www.instagram.com/p/Cx1/", Kind::unsupported},
        {"https://www.instagram.com/learner", Kind::unsupported},
        {"https://www.instagram.com/reel/", Kind::unsupported},
        {"https://youtube.com", Kind::youtube},
        {"https://www.youtube.com/watch?v=abc", Kind::youtube},
        {"https://youtu.be/abc", Kind::youtube},
        {"https://m.youtube.com/shorts/abc", Kind::youtube_shorts},
        {"https://www.youtube-nocookie.com/embed/abc", Kind::youtube},
        {"https://podcasts.apple.com/kr/podcast/x/id123?i=1000612", Kind::apple_podcasts},
        {"https://podcasts.apple.com/kr/podcast/x/id123?i=", Kind::unsupported},
        {"https://podcasts.apple.com/kr/podcast/x/id123?e=1000612", Kind::unsupported},
        {"https://podcasts.apple.com/kr/podcast/x/id123?I=1000612", Kind::unsupported},
        {"https://podcasts.apple.com/kr/podcast/x/id123", Kind::unsupported},
        {"https://podcasts.apple.com/x?l=en&i=9", Kind::apple_podcasts},
        {"https://podbbang.page.link/abc", Kind::podbbang},
        {"https://podbbang.page.link/", Kind::unsupported},
        {"https://podbbang.page.link", Kind::unsupported},
        {"https://www.podbbang.com/channels/1/episodes/2", Kind::podbbang},
        {"https://www.podbbang.com/channels/1", Kind::unsupported},
        {"tiktok.com/@a/video/1", Kind::unsupported},
        {"https://example.com/reel/1", Kind::unsupported},
        {"https://notyoutube.com/watch", Kind::unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto url = URL::parse(c.value);
        // Stops the test before the dereference below if a sample does not parse; an unsupported
        // link must still be a valid URL.
        ASSERT_TRUE(url);
        EXPECT_EQ(SharedContent::url(*url).contentType(), c.kind);
    }
}

TEST(SharedContentTest, ClassifiesTextByTheFirstMarkerFound) {
    // The first marker found settles the outcome even when it leads to unsupported:
    // "tiktok.com/@a" lacks a video path, and the YouTube link after it is not tried. Text
    // matching is looser than link matching. "/reel/" counts on a foreign host, "?I=5" matches
    // despite its capital, and "podbbang.page.link/" needs nothing after the slash.
    const std::vector<ShareCase> cases{
        {"Look at this https://www.tiktok.com/@a/video/12 so good", Kind::tiktok},
        {"tiktok.com/@a and https://youtu.be/abc", Kind::unsupported},
        {"vm.tiktok.com/ZMabc/t/", Kind::tiktok},
        {"see https://example.com/reel/1", Kind::instagram_reel},
        {"https://instagram.com/p/1 https://youtu.be/abc", Kind::unsupported},
        {"watch YOUTUBE.com/shorts/abc", Kind::youtube_shorts},
        {"watch https://www.youtube.com/watch?v=1", Kind::youtube},
        {"https://youtu.be/abc", Kind::youtube},
        {"podcasts.apple.com/x?I=5", Kind::apple_podcasts},
        {"podcasts.apple.com/x?l=en&i=5", Kind::apple_podcasts},
        {"podcasts.apple.com/x", Kind::unsupported},
        {"podbbang.page.link/", Kind::podbbang},
        {"www.podbbang.com/channels/1/episodes/2", Kind::podbbang},
        {"podbbang.com/channels/1", Kind::unsupported},
        {"", Kind::unsupported},
        {"just words", Kind::unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The raw string goes in unparsed, so empty text and plain words are valid input and give
        // unsupported.
        EXPECT_EQ(SharedContent::text(c.value).contentType(), c.kind);
    }
}

TEST(SharedContentTest, PlatformNamesAspectsAndShortVideoFlags) {
    struct Case {
        Kind kind;
        const char* name;
        PreviewAspect aspect;
        bool shortVideo;
    };
    // The aspect and the flag are independent: YouTube Shorts is vertical like TikTok but does not
    // count as a short-video platform. It also shares its display name with ordinary YouTube, so a
    // name cannot be turned back into a type.
    const std::vector<Case> cases{
        {Kind::instagram_reel, "Instagram", PreviewAspect::vertical, true},
        {Kind::tiktok, "TikTok", PreviewAspect::vertical, true},
        {Kind::youtube, "YouTube", PreviewAspect::horizontal, false},
        {Kind::youtube_shorts, "YouTube", PreviewAspect::vertical, false},
        {Kind::apple_podcasts, "Apple Podcasts", PreviewAspect::square, false},
        {Kind::podbbang, "Podbbang", PreviewAspect::square, false},
        {Kind::unsupported, "Link", PreviewAspect::square, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayName(c.kind), c.name);
        EXPECT_EQ(previewAspect(c.kind), c.aspect);
        EXPECT_EQ(isShortVideoPlatform(c.kind), c.shortVideo);
    }
    EXPECT_DOUBLE_EQ(heightToWidthRatio(PreviewAspect::square), 1.0);
    // The ratio is height over width, so 9/16 here and 16/9 for vertical: a horizontal preview 320
    // wide is 320 * 0.5625 = 180 high.
    EXPECT_DOUBLE_EQ(heightToWidthRatio(PreviewAspect::horizontal), 0.5625);
    EXPECT_DOUBLE_EQ(heightToWidthRatio(PreviewAspect::vertical), 1.7777777777777777);
}

TEST(SharedContentTest, EqualWhenTheSameCaseAndPayload) {
    const URL link = *URL::parse("https://youtu.be/a");
    EXPECT_EQ(SharedContent::url(link), SharedContent::url(*URL::parse("https://youtu.be/a")));
    // Identical characters are not enough for equality; a link and a text stay different because
    // they are different cases.
    EXPECT_NE(SharedContent::url(link), SharedContent::text("https://youtu.be/a"));
    EXPECT_EQ(SharedContent::text("a"), SharedContent::text("a"));
}

}  // namespace
}  // namespace shared_content_tests
