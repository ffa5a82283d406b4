# Installing the programs and what they ship (cmake --install), and the Debian
# package (cpack -G DEB).
#
#   bin/                         Quillmere5, LumarchBook, qmc
#   share/quillmere/             Readme.txt, QmSystem/sYstem (about texts),
#                                QmSystem/ExeBook (e-book templates)
#   lib/quillmere/               QmSystem/sYstem/LumarchBook.dll, the reader
#                                stub (a program: not in share/)
#   Both are found relative to the installed program (platform/paths.h), so an
#   install can be moved.
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1
#
# The collection itself is never installed: an installed program keeps it in
# the user's data folder.
set(QM_BIN ${CMAKE_BINARY_DIR}/bin)
set(QM_DATA ${CMAKE_INSTALL_DATADIR}/quillmere)
set(QM_LIB lib/quillmere)
set(QM_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(QM_APP_ID org.quillmere.Quillmere5)

install(TARGETS Quillmere5 qmc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The reader program is installed as its stub: the stub is the program,
# stripped, with its program header table moved (reader/CMakeLists.txt);
# stripping the program again would move the table back.
install(PROGRAMS ${QM_BIN}/QmSystem/sYstem/LumarchBook.dll
    DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME LumarchBook)

install(FILES ${QM_BIN}/Readme.txt DESTINATION ${QM_DATA})
install(PROGRAMS ${QM_BIN}/QmSystem/sYstem/LumarchBook.dll
    DESTINATION ${QM_LIB}/QmSystem/sYstem)
install(FILES
        ${QM_BIN}/QmSystem/sYstem/Readzcgs.dll
        ${QM_BIN}/QmSystem/sYstem/Readzzdh.dll
        ${QM_BIN}/QmSystem/sYstem/Readryb.dll
        ${QM_BIN}/QmSystem/sYstem/Readhzhb.dll
    DESTINATION ${QM_DATA}/QmSystem/sYstem)
install(DIRECTORY ${QM_BIN}/QmSystem/ExeBook DESTINATION ${QM_DATA}/QmSystem)

install(FILES ${QM_PACKAGING}/${QM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_PACKAGING}/${QM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QM_PACKAGING}/icons/${QM_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
    install(FILES ${QM_PACKAGING}/icons/${size}x${size}/${QM_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual page and package documentation, compressed reproducibly (gzip -n).
find_program(QM_GZIP gzip REQUIRED)
set(QM_DOC_OUT ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
    OUTPUT ${QM_DOC_OUT}/qmc.1.gz ${QM_DOC_OUT}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_DOC_OUT}
    COMMAND ${QM_GZIP} -9nc ${QM_PACKAGING}/qmc.1 > ${QM_DOC_OUT}/qmc.1.gz
    COMMAND ${QM_GZIP} -9nc ${QM_PACKAGING}/changelog > ${QM_DOC_OUT}/changelog.gz
    DEPENDS ${QM_PACKAGING}/qmc.1 ${QM_PACKAGING}/changelog
    VERBATIM)
add_custom_target(packaging_docs ALL DEPENDS ${QM_DOC_OUT}/qmc.1.gz ${QM_DOC_OUT}/changelog.gz)
install(FILES ${QM_DOC_OUT}/qmc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QM_PACKAGING}/copyright ${QM_DOC_OUT}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmere)

# The Debian package. Its dependencies on shared libraries come from
# dpkg-shlibdeps; the Qt platform plugins and the fonts are loaded at run time,
# so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillmere developers")
set(CPACK_PACKAGE_CONTACT "The Quillmere developers <maintainers@quillmere.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workbench for a collection of classical Chinese poetry")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmere5 reads, searches, edits and curates a large collection of\n\
classical Chinese poetry and other Chinese texts, kept as categories of\n\
compressed libraries of titled entries. It imports the chinese-poetry\n\
dataset and turns a library into a stand-alone e-book read with the\n\
bundled LumarchBook reader. The qmc tool works on the library files\n\
from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillmere.org/")
set(CPACK_STRIP_FILES ${CMAKE_INSTALL_BINDIR}/Quillmere5 ${CMAKE_INSTALL_BINDIR}/qmc)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
