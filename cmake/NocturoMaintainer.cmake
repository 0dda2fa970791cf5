# The package's maintainer, worked out when the package is made (cpack reads
# this file then; the install reads it for the changelog): DEBFULLNAME and
# DEBEMAIL when set, as Debian's own tools take them; otherwise
# "Nocturo developers" and the builder's login at this host's name, as dch
# does without DEBEMAIL (docs/install.md).
if(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(NOCTURO_MAINTAINER_NAME "$ENV{DEBFULLNAME}")
else()
    set(NOCTURO_MAINTAINER_NAME "Nocturo developers")
endif()
if(NOT "$ENV{DEBEMAIL}" STREQUAL "")
    set(NOCTURO_MAINTAINER_MAIL "$ENV{DEBEMAIL}")
else()
    cmake_host_system_information(RESULT NOCTURO_HOST QUERY FQDN)
    set(NOCTURO_LOGIN "$ENV{USER}")
    if(NOCTURO_LOGIN STREQUAL "")
        set(NOCTURO_LOGIN "$ENV{LOGNAME}")
    endif()
    if(NOCTURO_LOGIN STREQUAL "")
        set(NOCTURO_LOGIN "root")
    endif()
    set(NOCTURO_MAINTAINER_MAIL "${NOCTURO_LOGIN}@${NOCTURO_HOST}")
endif()
set(NOCTURO_MAINTAINER "${NOCTURO_MAINTAINER_NAME} <${NOCTURO_MAINTAINER_MAIL}>")
set(CPACK_PACKAGE_CONTACT "${NOCTURO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NOCTURO_MAINTAINER}")
