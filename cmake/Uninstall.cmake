# `make uninstall`: cmake -D PREFIX=DIR -P cmake/Uninstall.cmake, DESTDIR from the environment.
# Removes every file that `make install` listed in PREFIX/share/rovudova/install_manifest.txt,
# then the folders that leaves empty, short of the shared ones a package manager would leave
# too (the prefix's bin, libexec, share, share/applications and share/icons, /etc/pam.d), and
# refreshes the desktop entries' cache when it works on the real system.
cmake_minimum_required(VERSION 3.25)

if(NOT PREFIX OR NOT IS_ABSOLUTE "${PREFIX}")
    message(FATAL_ERROR "uninstall: PREFIX must be an absolute path, not \"${PREFIX}\"")
endif()
string(REGEX REPLACE "(.)/+$" "\\1" prefix "${PREFIX}")
set(root "$ENV{DESTDIR}")
set(manifest "${root}${prefix}/share/rovudova/install_manifest.txt")
if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "uninstall: ${manifest} does not exist: nothing was installed into ${prefix} by make install")
endif()

set(kept "")
foreach(folder "" bin libexec share share/applications share/icons)
    list(APPEND kept "${root}${prefix}/${folder}")
endforeach()
list(TRANSFORM kept REPLACE "/$" "")
list(APPEND kept "${root}/etc" "${root}/etc/pam.d")

file(STRINGS "${manifest}" files)
set(folders "")
foreach(file IN LISTS files)
    if(NOT IS_ABSOLUTE "${file}")
        continue()
    endif()
    set(path "${root}${file}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
            continue()
        endif()
        message(STATUS "Removing: ${path}")
        file(REMOVE "${path}")
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    list(APPEND folders "${folder}")
endforeach()

# Each folder with its parents up to a shared one, deepest first; rmdir leaves a folder that
# still holds anything.
list(REMOVE_DUPLICATES folders)
set(candidates "")
foreach(folder IN LISTS folders)
    while(NOT folder IN_LIST kept AND NOT folder IN_LIST candidates AND NOT folder STREQUAL "/")
        list(APPEND candidates "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
list(SORT candidates)
list(REVERSE candidates)
foreach(folder IN LISTS candidates)
    execute_process(COMMAND rmdir "${folder}" ERROR_QUIET)
endforeach()

if(root STREQUAL "")
    find_program(update_database update-desktop-database)
    if(update_database AND IS_DIRECTORY "${prefix}/share/applications")
        execute_process(COMMAND "${update_database}" -q "${prefix}/share/applications")
    endif()
endif()
