# Install layout of the desktop game: bin/fizzlark finds its assets in ../share/fizzlark, and the desktop
# finds the game through its .desktop entry, hicolor icons and AppStream metainfo, all named by one id.
# The folders are fixed (not GNUInstallDirs) because the executable looks for exactly this layout.
install(TARGETS fizzlark RUNTIME DESTINATION bin)
if(TARGET assets)
  install(DIRECTORY ${FIZZLARK_ASSET_DIR}/ DESTINATION share/fizzlark)
  install(DIRECTORY ${FIZZLARK_ICON_DIR}/ DESTINATION share/icons/hicolor)
endif()

set(FIZZLARK_DESKTOP_FILE ${CMAKE_BINARY_DIR}/share/${FIZZLARK_APP_ID}.desktop)
set(FIZZLARK_METAINFO_FILE ${CMAKE_BINARY_DIR}/share/${FIZZLARK_APP_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/share/fizzlark.desktop.in ${FIZZLARK_DESKTOP_FILE} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/share/fizzlark.metainfo.xml.in ${FIZZLARK_METAINFO_FILE} @ONLY)
install(FILES ${FIZZLARK_DESKTOP_FILE} DESTINATION share/applications)
install(FILES ${FIZZLARK_METAINFO_FILE} DESTINATION share/metainfo)
