# nocturo_include_from_top()
#
# The project's headers are included from the top of the tree
# ("platform/messages.h"). Called at the end of a folder's CMakeLists.txt, it
# names that include folder on each of the folder's targets (and its
# subfolders'): PUBLIC on libraries, so their users include their headers
# the same way, PRIVATE on programs. A path cannot keep the layers apart
# (every header sits below the same top); scripts/check-layers.py does.
function(nocturo_include_from_top)
    set(dir ${ARGV0})
    if(NOT dir)
        set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        elseif(type STREQUAL "EXECUTABLE")
            target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        nocturo_include_from_top(${subdir})
    endforeach()
endfunction()
