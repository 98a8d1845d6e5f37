# Run by `cmake --install`: puts the PAM service "rovudova" (ROVUDOVA_PAM_FILE) into
# /etc/pam.d, under DESTDIR when it is set, unless the prefix lies in the user's home.

set(home "$ENV{HOME}")
if(NOT home STREQUAL "" AND NOT home STREQUAL "/")
    string(FIND "${CMAKE_INSTALL_PREFIX}/" "${home}/" at)
    if(at EQUAL 0)
        message(STATUS "Not installing /etc/pam.d/rovudova: an install in the home folder cannot add a PAM service "
                       "(PAM's \"other\" service authenticates instead)")
        return()
    endif()
endif()
file(INSTALL DESTINATION /etc/pam.d TYPE FILE RENAME rovudova FILES "${ROVUDOVA_PAM_FILE}")
