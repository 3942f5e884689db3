# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh). Its dependencies come
# from the shared libraries the installed programs link, through dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qm7104)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QM-7104 developers <qm7104@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sound card oscilloscope, spectrum analyzer, signal generator and network analyzer")
set(CPACK_PACKAGE_DESCRIPTION
    "QM-7104 turns the sound card into a bench: a two-channel oscilloscope with trigger, \
filters, cursors and level read-outs, a level data logger, automatic measurements with SCPI \
remote control, a spectrum and distortion analyzer, a signal generator and a network analyzer. \
A built-in test signal, loopback and RC test network work without a sound card.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The face is lettered in Nimbus Sans; without it the captions fall back to a wider font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-urw-base35")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the programs and their data; the test and benchmark targets install nothing.
include(CPack)
