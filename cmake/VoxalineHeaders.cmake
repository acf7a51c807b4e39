# voxaline_headers(<target>): the headers among <target>'s sources, and only
# they, under the paths the code includes them by ("framework/core/Stream.h"),
# as the include directory that comes with the target. Each header is linked
# into a folder of the target's own in the build tree, so a file finds the
# headers of the libraries it links and no others: including a header of a
# library it does not link fails to build.
function(voxaline_headers target)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root})
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        if(NOT source MATCHES "\\.h$")
            continue()
        endif()
        get_filename_component(header ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${header})
        get_filename_component(dir ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK ${header} ${root}/${path} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# voxaline_register_classes(<target> <anchor>): the file of <target> that
# registers its component classes when the program loads defines <anchor>
# (VOX_REGISTER_CLASSES); naming it to the linker of everything that links
# <target> keeps that file, which nothing else refers to, in the program.
function(voxaline_register_classes target anchor)
    target_link_options(${target} INTERFACE "LINKER:--undefined=${anchor}")
endfunction()
