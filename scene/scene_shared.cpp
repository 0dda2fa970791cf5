/*
 * Defines the single process-wide SceneShared record that every surface reads.
 */
#include "scene/scene_shared.h"

SceneShared sceneShared;
