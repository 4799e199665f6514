#pragma once

// The OpenGL context that every other context of the process shares resources with, which the web
// engine needs to hand its pictures to the window. Qt makes it at start-up when asked to
// (Qt::AA_ShareOpenGLContexts); that costs every start of the program an OpenGL context, so it is
// made here instead, right before the web engine is first loaded. Main thread only.
namespace OpenGLSharing {

// Makes the shared context unless there is one; it lasts until the application object goes.
void ensureSharedContext();

} // namespace OpenGLSharing
