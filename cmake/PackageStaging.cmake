# Run by CPack over the staged tree just before it packs it (CPACK_PRE_BUILD_SCRIPTS): what only the Debian
# package has. `make install` is left as it is.

# Debian wants a link between top-level folders (/usr/bin to /opt) absolute. `make install` keeps its relative
# link, which also resolves inside a DESTDIR.
set(staged_link ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_QUORVEL_COMMAND_LINK})
if(NOT IS_SYMLINK ${staged_link})
  message(FATAL_ERROR "The staged package has no link ${CPACK_QUORVEL_COMMAND_LINK}")
endif()
file(CREATE_LINK ${CPACK_QUORVEL_COMMAND_TARGET} ${staged_link} SYMBOLIC)

# The package's changelog, compressed the way Debian asks (best compression, no name or time stamp inside).
# The version has no Debian revision (the package is built from this source, not packaged apart from it), so
# Debian names it changelog.gz, not changelog.Debian.gz.
set(staged_doc ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${staged_doc})
file(CHMOD ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc ${staged_doc} PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND gzip -9 -n -c ${CPACK_QUORVEL_CHANGELOG} OUTPUT_FILE ${staged_doc}/changelog.gz
  RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "Couldn't compress the package's changelog: ${gzip_status}")
endif()
file(CHMOD ${staged_doc}/changelog.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
