# Builds the Debian packages of the build, unpacks them into a scratch root as dpkg would
# install them, and uses what they hold: leap-cli --help, the man page, the menu entry and its
# icons, and the CMake package through the consumers.
# Expects BUILD_DIR, SOURCE_DIR, WORK_DIR, GENERATOR, CPACK_COMMAND and WITH_DESKTOP.
file(REMOVE_RECURSE "${WORK_DIR}")
set(root "${WORK_DIR}/root")

function(must step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${step} failed (${status}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

must(cpack "${CPACK_COMMAND}" --config "${BUILD_DIR}/CPackConfig.cmake" -G DEB
     -B "${WORK_DIR}/debs")
file(GLOB debs "${WORK_DIR}/debs/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "Expected the packages leap and leap-dev, got: ${debs}")
endif()
foreach(deb IN LISTS debs)
  must("dpkg-deb --info" dpkg-deb --field "${deb}" Package Depends)
  message("${out}")
  if(deb MATCHES "/leap_[^/]*\\.deb$" AND NOT out MATCHES "Depends: .*libc6")
    message(FATAL_ERROR "leap's Depends were not computed from its binaries:\n${out}")
  endif()
  must("dpkg -x" dpkg -x "${deb}" "${root}")
endforeach()

must("leap-cli --help" "${root}/usr/bin/leap-cli" --help)
if(NOT out MATCHES "usage: leap-cli SYMBOL")
  message(FATAL_ERROR "leap-cli --help said:\n${out}")
endif()
must("man page" gzip -dc "${root}/usr/share/man/man1/leap-cli.1.gz")
if(NOT out MATCHES "\\.SH DESCRIPTION" OR NOT out MATCHES "LEAP_MARKET_DATA_URL")
  message(FATAL_ERROR "The man page misses leap-cli's help:\n${out}")
endif()

if(WITH_BOT)
  must("leap-bot --help" "${root}/usr/bin/leap-bot" --help)
  if(NOT out MATCHES "leap-bot register \\[--guild ID\\]")
    message(FATAL_ERROR "leap-bot --help said:\n${out}")
  endif()
  must("leap-bot's man page" gzip -dc "${root}/usr/share/man/man1/leap-bot.1.gz")
  if(NOT out MATCHES "LEAP_BOT_PUBLIC_KEY")
    message(FATAL_ERROR "The man page misses leap-bot's help:\n${out}")
  endif()
  must("leap-bot's unit" cat "${root}/usr/lib/systemd/system/leap-bot.service")
  foreach(line "DynamicUser=yes" "ProtectSystem=strict" "NoNewPrivileges=yes"
               "EnvironmentFile=/etc/leap-bot.env" "ExecStart=/usr/bin/leap-bot serve")
    string(FIND "${out}" "${line}" at)
    if(at LESS 0)
      message(FATAL_ERROR "leap-bot.service misses ${line}:\n${out}")
    endif()
  endforeach()
endif()

if(WITH_DESKTOP)
  set(app example.quillmere.leap)
  foreach(file bin/leap_desktop share/leap/discord-app-icon-400.png
               share/applications/${app}.desktop share/metainfo/${app}.metainfo.xml
               share/icons/hicolor/256x256/apps/${app}.png share/icons/hicolor/16x16/apps/${app}.png)
    if(NOT EXISTS "${root}/usr/${file}")
      message(FATAL_ERROR "The package leap has no /usr/${file}")
    endif()
  endforeach()
  must(desktop-file-validate desktop-file-validate "${root}/usr/share/applications/${app}.desktop")
  must("appstreamcli validate" appstreamcli validate --no-net
       "${root}/usr/share/metainfo/${app}.metainfo.xml")
endif()

set(PREFIX "${root}/usr")
include("${CMAKE_CURRENT_LIST_DIR}/run_consumers.cmake")
