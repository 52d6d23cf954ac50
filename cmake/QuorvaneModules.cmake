# The program's own modules, loaded on first use (src/modules): built into one
# directory of the build tree and installed into <libdir>/quorvane, where the
# loader looks first, beside the running program.
include(GNUInstallDirs)
set(QUORVANE_MODULE_SUBDIR ${CMAKE_INSTALL_LIBDIR}/quorvane)
set(QUORVANE_MODULE_BUILD_DIR ${CMAKE_BINARY_DIR}/modules)

function(quorvane_add_module target)
    add_library(${target} MODULE ${ARGN})
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${QUORVANE_MODULE_BUILD_DIR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    install(TARGETS ${target} LIBRARY DESTINATION ${QUORVANE_MODULE_SUBDIR})
endfunction()
