# `make package`: the installed tree as a Debian package (CPack's DEB generator). The libraries it needs are
# named by dpkg-shlibdeps from what the programs link; what they load or use without linking (Qt's platform
# plugins, the fonts, pkexec for Install Helper, adduser for the helper's group) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop system monitor that explains what your computer is doing")
set(CPACK_PACKAGE_DESCRIPTION "Quorvel samples processes, CPU, memory, temperatures, fans, power,
disk, network and sound, groups processes under the apps they belong to,
explains each one in plain English and says what to do about it.
History stays on the machine.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, fonts-inter, fonts-jetbrains-mono, fonts-material-design-icons-iconfont, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, systemd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/Resources/Debian/postinst ${CMAKE_SOURCE_DIR}/Resources/Debian/prerm
  ${CMAKE_SOURCE_DIR}/Resources/Debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Every install destination is absolute (the bundle in its prefix, the menu entries in /usr/share).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
# The absolute `quorvel` link and the changelog, which only the package has (cmake/PackageStaging.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageStaging.cmake)
set(CPACK_QUORVEL_COMMAND_LINK ${QUORVEL_INSTALL_BIN}/quorvel)
set(CPACK_QUORVEL_COMMAND_TARGET ${QUORVEL_INSTALL_CONTENTS}/Helpers/quorvel)
# The date of this version's changelog entry: a new version gets a new entry and date.
set(QUORVEL_PACKAGE_DATE "Fri, 18 Dec 2026 09:00:00 +0000")
set(CPACK_QUORVEL_CHANGELOG ${CMAKE_BINARY_DIR}/install/debian/changelog)
configure_file(${CMAKE_SOURCE_DIR}/Resources/Debian/changelog.in ${CPACK_QUORVEL_CHANGELOG} @ONLY)
include(CPack)
