/*
 * Turns each embedded PNG size of the icon into a pixbuf and gives the list to GTK as the default
 * icon of every window; a size that fails to decode is left out of the list.
 */
#include "platform/gtk_app_icon.h"

#include <gtk/gtk.h>

#include <string>

#include "resources/app_icon.h"

void GtkUseAppIcon() {
    GList* icons = nullptr;
    for (int i = 0; i < appIconPngCount; ++i) {
        const std::string png = AppIconPngFile(appIconPngs[i].side);
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                                    nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr)) {
            // The extra reference keeps the pixbuf alive after the loader is unreferenced below.
            icons = g_list_append(icons, g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
        } else {
            gdk_pixbuf_loader_close(loader, nullptr);
        }
        g_object_unref(loader);
    }
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
}
