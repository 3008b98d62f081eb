# Installing Quorvel as a Linux app: `make install` (PREFIX, default /opt; DESTDIR) and the Debian package.
# The bundle tree goes to <prefix>/Quorvel.app as it is built, so the installed programs find their resources,
# guide, helper and tool from /proc/self/exe as they do in the build folder. Desktop entries, the icon and the
# `quorvel` command go where the desktop and PATH look: below QUORVEL_DESKTOP_PREFIX (by default /usr/local
# for /opt, else the prefix itself; the package sets /usr).

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt CACHE PATH "Where the bundle Quorvel.app is installed" FORCE)
endif()
set(QUORVEL_DESKTOP_PREFIX "" CACHE PATH
  "Where share/applications, share/icons and bin/quorvel are installed (empty: /usr/local for /opt, else the prefix)")
if(QUORVEL_DESKTOP_PREFIX)
  set(QUORVEL_INSTALL_DESKTOP_PREFIX ${QUORVEL_DESKTOP_PREFIX})
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/opt")
  set(QUORVEL_INSTALL_DESKTOP_PREFIX /usr/local)
else()
  set(QUORVEL_INSTALL_DESKTOP_PREFIX ${CMAKE_INSTALL_PREFIX})
endif()
set(QUORVEL_INSTALL_BUNDLE ${CMAKE_INSTALL_PREFIX}/Quorvel.app)
set(QUORVEL_INSTALL_CONTENTS ${QUORVEL_INSTALL_BUNDLE}/Contents)
set(QUORVEL_INSTALL_APPLICATIONS ${QUORVEL_INSTALL_DESKTOP_PREFIX}/share/applications)
set(QUORVEL_INSTALL_ICONS ${QUORVEL_INSTALL_DESKTOP_PREFIX}/share/icons)
set(QUORVEL_INSTALL_BIN ${QUORVEL_INSTALL_DESKTOP_PREFIX}/bin)

# Root owns what root installs; nothing is writable by group or others, as the helper requires of the app, the
# tool and every folder above them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(QUORVEL_INSTALL_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(TARGETS Quorvel QuorvelHelper quorvel-nettop DESTINATION ${QUORVEL_INSTALL_CONTENTS}/MacOS)
install(TARGETS quorvel DESTINATION ${QUORVEL_INSTALL_CONTENTS}/Helpers)
install(TARGETS QuorvelWidgets QuorvelIntents DESTINATION ${QUORVEL_INSTALL_CONTENTS}/PlugIns)
install(FILES ${QUORVEL_BUNDLE_PLUGINS}/QuorvelWidgets.plist ${QUORVEL_BUNDLE_PLUGINS}/QuorvelIntents.plist
  DESTINATION ${QUORVEL_INSTALL_CONTENTS}/PlugIns PERMISSIONS ${QUORVEL_INSTALL_FILE_PERMISSIONS})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources/ProcessGuide/ DESTINATION ${QUORVEL_INSTALL_CONTENTS}/Resources
  FILE_PERMISSIONS ${QUORVEL_INSTALL_FILE_PERMISSIONS})

# The helper's units, written for the installed helper; the Helper page enables them from the bundle, so
# installing enables nothing.
set(QUORVEL_INSTALL_UNITS_DIR ${CMAKE_BINARY_DIR}/install/systemd)
set(QUORVEL_HELPER_UNITS app.vennicot.helper.socket app.vennicot.helper.service
  app.vennicot.helper-recover.service)
foreach(unit ${QUORVEL_HELPER_UNITS})
  set(QUORVEL_BUNDLE_MACOS_SAVED ${QUORVEL_BUNDLE_MACOS})
  set(QUORVEL_BUNDLE_MACOS ${QUORVEL_INSTALL_CONTENTS}/MacOS)
  configure_file(${CMAKE_SOURCE_DIR}/Resources/systemd/${unit}.in ${QUORVEL_INSTALL_UNITS_DIR}/${unit} @ONLY)
  set(QUORVEL_BUNDLE_MACOS ${QUORVEL_BUNDLE_MACOS_SAVED})
  install(FILES ${QUORVEL_INSTALL_UNITS_DIR}/${unit} DESTINATION ${QUORVEL_INSTALL_CONTENTS}/Library/systemd
    PERMISSIONS ${QUORVEL_INSTALL_FILE_PERMISSIONS})
endforeach()

# The menu entries of the app and of the desktop widgets, and the icon they show.
foreach(entry app.vennicot.Quorvel app.vennicot.QuorvelWidgets)
  configure_file(${CMAKE_SOURCE_DIR}/Resources/Desktop/${entry}.desktop.in
    ${CMAKE_BINARY_DIR}/install/applications/${entry}.desktop @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/applications/${entry}.desktop DESTINATION ${QUORVEL_INSTALL_APPLICATIONS}
    PERMISSIONS ${QUORVEL_INSTALL_FILE_PERMISSIONS})
endforeach()
install(DIRECTORY ${QUORVEL_ICON_THEME_DIR} DESTINATION ${QUORVEL_INSTALL_ICONS}
  FILE_PERMISSIONS ${QUORVEL_INSTALL_FILE_PERMISSIONS})

# `quorvel` on PATH: a link to the bundle's tool, relative so that it also resolves inside a DESTDIR.
file(RELATIVE_PATH QUORVEL_COMMAND_TARGET ${QUORVEL_INSTALL_BIN} ${QUORVEL_INSTALL_CONTENTS}/Helpers/quorvel)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install/bin)
file(CREATE_LINK ${QUORVEL_COMMAND_TARGET} ${CMAKE_BINARY_DIR}/install/bin/quorvel SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install/bin/quorvel DESTINATION ${QUORVEL_INSTALL_BIN})

# `make uninstall`: removes what the last install wrote (install_manifest.txt) and the bundle's folders.
configure_file(${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake.in ${CMAKE_BINARY_DIR}/cmake_uninstall.cmake @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/cmake_uninstall.cmake)
