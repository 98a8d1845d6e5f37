# Run by `cmake --install`: writes the desktop entry for the installed program, then (unless
# DESTDIR is set) refreshes the entries' cache and makes it the handler of "rovudova:" links.
# ROVUDOVA_ENTRY_TEMPLATE, ROVUDOVA_ENTRY_WORK, ROVUDOVA_DATADIR and ROVUDOVA_BINDIR come from
# the install step.

set(applications "${CMAKE_INSTALL_PREFIX}/${ROVUDOVA_DATADIR}/applications")
set(program "${CMAKE_INSTALL_PREFIX}/${ROVUDOVA_BINDIR}/rovudova")
# The absolute path: a user's ~/.local/bin is often not on the desktop's PATH. A path with a
# reserved character is quoted, its \ " ` $ escaped, as the entry format asks.
if(program MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" escaped "${program}")
    set(ROVUDOVA_EXEC "\"${escaped}\"")
else()
    set(ROVUDOVA_EXEC "${program}")
endif()
# Written in the build folder first, then installed like every other file, so that the install
# manifest lists it. One work file per destination: installs to several places may run at once.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(entry "${ROVUDOVA_ENTRY_WORK}/${destination}/com.zureriziv.rovudova.desktop")
configure_file("${ROVUDOVA_ENTRY_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${entry}")

if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()
find_program(update_database update-desktop-database)
if(update_database)
    execute_process(COMMAND "${update_database}" -q "${applications}")
endif()
find_program(xdg_mime xdg-mime)
if(NOT xdg_mime)
    message(WARNING "xdg-mime is missing: rovudova: links are not registered")
    return()
endif()
execute_process(COMMAND "${xdg_mime}" default com.zureriziv.rovudova.desktop x-scheme-handler/rovudova
                RESULT_VARIABLE registered)
if(NOT registered EQUAL 0)
    message(WARNING "xdg-mime could not make Rovudova the handler of rovudova: links")
endif()
