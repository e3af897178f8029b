# make deb: the files `make install` puts in place, as a Debian package for
# /usr. Its dependencies are the shared libraries the command and the module
# link (dpkg-shlibdeps finds their packages) and what they read at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Quorvane maintainers <maintainers@quorvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draws RC telemetry decoded from a flight video's audio over the video")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvane decodes the servo pulse train of an RC transmitter recorded into a\nflight video's audio and draws it over the video: one gauge per control\nsurface, each channel's pulse offsets, or the speed a tone's Doppler shift\nimplies.")
# The build's debugging information stays in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time, not linked: the labels' font and the report's charts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libjs-chart.js")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, ffmpeg")
# Only the command's files; the tests and benchmarks install nothing.
include(CPack)
