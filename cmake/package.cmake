# The Debian package: `cpack -G DEB` in the build folder. The libraries it
# needs are found by dpkg-shlibdeps; the Japanese font for the labels is
# named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarbelle)
set(CPACK_PACKAGE_VENDOR "Zarbelle")
set(CPACK_PACKAGE_CONTACT "Zarbelle maintainers <maintainers@users.noreply.c-seed-b2094b77.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-window sound board with 120 buttons on six pages")
set(CPACK_PACKAGE_DESCRIPTION "A sound board for a show, a stream or a radio hour: right-click a
button to give it a WAV, MP3 or Ogg file, then start and stop that sound
with one click. A level strip, a one-shot loop, press or release
triggering and stop-all sit on the right. The board comes back as it was
at the next start; started from the desktop it is kept in
~/.local/share/zarbelle/board.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
include(CPack)
