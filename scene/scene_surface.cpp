/*
 * Releases each picture's Moon and star caches, then drops all of the surface's pictures.
 */
#include "scene/scene_surface.h"

void SceneSurfaceForget(SceneSurface& surface) {
    for (ScenePicture& picture : surface.pictures) {
        MoonCacheForget(picture.moonCache);
        StarSpritesForget(picture.starSprites);
    }
    surface.pictures.clear();
}
