# What `cmake --install` puts on the machine: the program, its desktop
# entry, its icon in the hicolor theme (every size made from the same
# 32x32 pixels) and its man page.
include(GNUInstallDirs)

install(TARGETS zarbelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/zarbelle.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(ZARBELLE_ICON_SIZES 32 64 128 256)
set(icon_files)
foreach(size ${ZARBELLE_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/zarbelle.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND icon_png ${size} ${icon}
    DEPENDS icon_png
    COMMENT "Icon ${size}x${size}")
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zarbelle_icons ALL DEPENDS ${icon_files})

# The man page, gzipped as Debian keeps them (man reads it either way).
configure_file(${CMAKE_SOURCE_DIR}/resources/zarbelle.1.in ${CMAKE_BINARY_DIR}/man/zarbelle.1
               @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/zarbelle.1.gz
  COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/man/zarbelle.1
  DEPENDS ${CMAKE_BINARY_DIR}/man/zarbelle.1
  COMMENT "Man page")
add_custom_target(zarbelle_man ALL DEPENDS ${CMAKE_BINARY_DIR}/man/zarbelle.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/zarbelle.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
