#pragma once

// What the web engine reads from the environment when it starts: set before the first web view.
namespace WebEngineEnvironment {

// Chromium refuses to start its sandbox for the root user and the web view would stay empty, so
// a process running as root runs it without the sandbox (QTWEBENGINE_DISABLE_SANDBOX=1), unless
// QTWEBENGINE_DISABLE_SANDBOX is already set either way.
void prepare();

} // namespace WebEngineEnvironment
