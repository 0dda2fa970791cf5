// The resident set the smallest GL program pays on this machine, to set the
// saver's own against: a double-buffered window with a depth buffer over
// the whole screen, one textured triangle drawn and shown. With Mesa's
// software renderer most of it is the renderer's compiler library, touched
// as the context starts and as the first shaders are built.
//   gl_memory_floor
// Prints "ready" on standard output once the triangle is shown, then waits
// to be killed, so that its /proc/PID/smaps can be read like the saver's.

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "gl_memory_floor: no X display\n");
        return 2;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) {
        std::fprintf(stderr, "gl_memory_floor: no double-buffered visual with depth\n");
        return 2;
    }
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    const Window window = XCreateWindow(
        display, root, 0, 0, static_cast<unsigned>(DisplayWidth(display, visual->screen)),
        static_cast<unsigned>(DisplayHeight(display, visual->screen)), 0, visual->depth,
        InputOutput, visual->visual, CWColormap, &set);
    XMapWindow(display, window);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (context == nullptr || !glXMakeCurrent(display, window, context)) {
        std::fprintf(stderr, "gl_memory_floor: no GL context\n");
        return 2;
    }
    const GLubyte texels[16] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glXSwapBuffers(display, window);
    glFinish();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}
