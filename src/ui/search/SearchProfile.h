#pragma once

class QWebEngineProfile;

// The browser profile of the search view: named and kept on disk, so that the site's cookies and
// settings (a sign-in, a consent choice) last from one run to the next. Its data lives in the
// support folder ("WebView"), its cache beside the audio cache. No address in a scheme the engine
// does not know itself ever leaves it for another program.
namespace SearchProfile {

// Made on first use; lives as long as the application.
QWebEngineProfile* shared();

} // namespace SearchProfile
