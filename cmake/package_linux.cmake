# The Debian package (scripts/package-linux runs cpack on it): the program
# folder in /opt/zantor as the build assembles it (the two programs, the
# default zantor.ini, the completion sound and job/example.job), both
# programs in /usr/bin as links, the desktop entry and the icon. The
# program folder may not be written by its users: each one works in a
# folder of their own, which zantor makes from this one at its first start.
set(program_dir opt/zantor)
install(TARGETS zantor zantor-cli RUNTIME DESTINATION ${program_dir})
install(FILES ${PROJECT_SOURCE_DIR}/ui/app/zantor.ini ${PROJECT_BINARY_DIR}/app/end.wav
        DESTINATION ${program_dir})
install(FILES ${PROJECT_SOURCE_DIR}/ui/app/job/example.job DESTINATION ${program_dir}/job)

# Links, installed as links: the programs find their folder through their
# own resolved path.
set(links ${PROJECT_BINARY_DIR}/package-links)
file(MAKE_DIRECTORY ${links})
foreach(program zantor zantor-cli)
  file(CREATE_LINK /${program_dir}/${program} ${links}/${program} SYMBOLIC)
  install(FILES ${links}/${program} DESTINATION usr/bin)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/ui/linux/zantor.desktop DESTINATION usr/share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/ui/linux/zantor.svg
        DESTINATION usr/share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "zantor developers <zantor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch job lists for the video encoder VirtualDubMod")
# The long description: CPack puts the summary above it and indents it.
set(CPACK_PACKAGE_DESCRIPTION
    "zantor fills an encoder job template once per video file into a
VirtualDubMod job list, saves it or runs the encoder on it (under Wine)
and watches until the encoder is done. zantor-cli does the same from
scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded when a Run first needs them, so the scan of the programs' links
# does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libcanberra0")
# The encoder is a Windows program: on Linux it runs under Wine.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wine)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
include(CPack)
