#include "ui/search/OpenGLSharing.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// QtGui's setter of the shared context, exported for Qt's own modules but left out of its public
// headers; QOpenGLContext::globalShareContext() is its public getter.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

void deleteSharedContext() {
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

} // namespace

namespace OpenGLSharing {

void ensureSharedContext() {
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Where OpenGL is missing (a headless run) the context stays invalid and the web engine draws
    // without it.
    context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(deleteSharedContext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace OpenGLSharing
