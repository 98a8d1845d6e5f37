#pragma once

#include <QProcessEnvironment>

// The renderer Qt Quick draws the application's windows with. The windows use no shader
// effects, so Qt Quick's software renderer draws them as the GPU one does, at about half the
// memory and without a GPU driver's threads (with 1,000 keys under Xvfb: PSS 69 MB and 12–16
// threads, against 136 MB and 30 with OpenGL on Mesa's llvmpipe). It is the default; the
// environment variables Qt reads still choose another renderer, and win when set:
// QT_QUICK_BACKEND (`software`, or a scene graph plugin) or QSG_RHI_BACKEND (`opengl`,
// `vulkan`) for the GPU.
namespace SceneRenderer {

// Whether the environment leaves the choice to the application: neither variable names a
// renderer (unset or empty).
bool isLeftToTheApplication(const QProcessEnvironment &environment);

// The software renderer, unless the environment names one. Before the first window is made.
void choose(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace SceneRenderer
