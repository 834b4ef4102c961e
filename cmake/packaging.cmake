# cpack -G DEB: "leap" with the programs, their menu entry, icons, metainfo and man page, and
# "leap-dev" with the static libraries, their headers and the CMake package. Runtime Depends are
# computed by dpkg-shlibdeps from the binaries.
set(CPACK_PACKAGE_NAME leap)
set(CPACK_PACKAGE_VENDOR "Quillmere")
set(CPACK_PACKAGE_CONTACT "Quillmere <packages@quillmere.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Calculator for long-dated call options (LEAPs)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME leap)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION misc)
# Beside the libraries dpkg-shlibdeps finds: Qt's platform plugins (a window needs one, and Qt
# loads them at run time) and the chart's preferred font.
if(LEAP_BUILD_DESKTOP)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "Calculator for long-dated call options (LEAPs)
 A desktop program and a terminal front end (leap-cli): they load the price, the
 listed expirations and the call chain of a ticker, evaluate one call contract
 and draw its profit and loss as a heat map. leap-bot answers the same questions
 as Discord commands (/leap, /leap-compare), with a systemd unit.")

# The libraries are static: a project that links them needs the headers and libraries of what
# they use, as the CMake package finds them.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME leap-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libcurl4-openssl-dev | libcurl-dev, libicu-dev, libspdlog-dev, libfmt-dev, libcairo2-dev, \
libfreetype-dev, libfontconfig-dev, libpng-dev, zlib1g-dev, pkg-config")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Calculator for long-dated call options (LEAPs): libraries
 The calculator core (leap::leap: records, market data, entry points and result
 texts) and its profit chart (leap::chart), as static libraries with a CMake
 package: find_package(leap CONFIG COMPONENTS core chart).")

include(CPack)
