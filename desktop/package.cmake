# `make package`: a Debian package whose dependencies dpkg-shlibdeps reads off the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME oravel)
set(CPACK_PACKAGE_VENDOR "The Oravel developers")
# Who answers for the package; whoever builds it for others sets their own address.
set(ORAVEL_PACKAGE_MAINTAINER "The Oravel developers <oravel@example.org>" CACHE STRING
  "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ORAVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal information manager: calendar, to-do list, telephone book")
set(CPACK_PACKAGE_DESCRIPTION "Oravel keeps appointments, to-do items and two telephone books in
calendar sets that one person or a small office can share in one directory.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Help opens in the browser through xdg-open; the D-Bus service needs a session bus; letters
# and the mail merge are written and printed by LibreOffice Writer. A spreadsheet program opens
# the reports' workbooks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, dbus-user-session, libreoffice-writer")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-calc")
include(CPack)
