# Relocations are resolved at start and then made read-only, as Debian builds its programs.
target_link_options(Sorvel PRIVATE -Wl,-z,relro -Wl,-z,now)

# What an installation holds: the program under two names, the command line's sorvel-copy
# (installed by src/cli), the help page under the data folder,
# the desktop entry, the icons, the AppStream data and the manual pages.
set(data ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(staged ${CMAKE_CURRENT_BINARY_DIR}/installed)
configure_file(${data}/sorvel.desktop.in ${staged}/${SORVEL_APP_ID}.desktop @ONLY)
configure_file(${data}/sorvel.metainfo.xml.in ${staged}/${SORVEL_APP_ID}.metainfo.xml @ONLY)
configure_file(${data}/copyright.in ${staged}/copyright @ONLY)
configure_file(${data}/changelog.in ${staged}/changelog @ONLY)
configure_file(${data}/man/sorvel.en.1.in ${staged}/sorvel.en.1 @ONLY)
configure_file(${data}/man/sorvel.ja.1.in ${staged}/sorvel.ja.1 @ONLY)
configure_file(${data}/man/sorvel-copy.en.1.in ${staged}/sorvel-copy.en.1 @ONLY)
configure_file(${data}/man/sorvel-copy.ja.1.in ${staged}/sorvel-copy.ja.1 @ONLY)
# The command is lower case, as commands are; the program keeps its name for its settings file.
file(CREATE_LINK Sorvel ${staged}/sorvel SYMBOLIC)
file(CREATE_LINK sorvel.1.gz ${staged}/Sorvel.1.gz SYMBOLIC)

# Manual pages and the changelog go in compressed, without a time stamp.
set(gzipped)
foreach(pair "${staged}/sorvel.en.1|sorvel.en.1.gz" "${staged}/sorvel.ja.1|sorvel.ja.1.gz"
             "${staged}/sorvel-copy.en.1|sorvel-copy.en.1.gz" "${staged}/sorvel-copy.ja.1|sorvel-copy.ja.1.gz"
             "${staged}/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${staged}/${to}
                     COMMAND gzip -9nc ${from} > ${staged}/${to}
                     DEPENDS ${from} VERBATIM)
  list(APPEND gzipped ${staged}/${to})
endforeach()
add_custom_target(sorvel_installed_data ALL DEPENDS ${gzipped})

install(TARGETS Sorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) leaves out the compiler's notes as well, as Debian's do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
                    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Sorvel
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${staged}/sorvel DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES Sorvel.html DESTINATION ${CMAKE_INSTALL_DATADIR}/sorvel)
install(FILES ${staged}/${SORVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${SORVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${data}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
foreach(lang_dir "en|man1" "ja|ja/man1")
  string(REPLACE "|" ";" lang_dir "${lang_dir}")
  list(GET lang_dir 0 lang)
  list(GET lang_dir 1 dir)
  install(FILES ${staged}/sorvel.${lang}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${dir}
          RENAME sorvel.1.gz)
  install(FILES ${staged}/Sorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${dir})
  install(FILES ${staged}/sorvel-copy.${lang}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${dir}
          RENAME sorvel-copy.1.gz)
endforeach()
install(FILES ${staged}/copyright ${staged}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sorvel)
