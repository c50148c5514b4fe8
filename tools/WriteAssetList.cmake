# Writes ASSET_DIR/asset-list.txt: every file of the runtime asset folder, one a line, relative to it,
# and ASSET_DIR/boot-list.txt: BOOT_LIST's files, the ones the first screen needs, each checked to exist.
# Each is rewritten only when its content changes, so an unchanged build leaves them (and installs) alone.
if(NOT ASSET_DIR OR NOT BOOT_LIST)
  message(FATAL_ERROR "WriteAssetList.cmake needs -DASSET_DIR=... -DBOOT_LIST=...")
endif()

function(write_if_changed target content)
  if(EXISTS ${target})
    file(READ ${target} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${target} "${content}")
endfunction()

file(STRINGS ${BOOT_LIST} boot_files REGEX "^[^#]")
foreach(name ${boot_files})
  if(NOT EXISTS ${ASSET_DIR}/${name})
    message(FATAL_ERROR "${BOOT_LIST} names ${name}, which the asset build did not make")
  endif()
endforeach()
list(JOIN boot_files "\n" boot_body)
write_if_changed(${ASSET_DIR}/boot-list.txt
  "# The files the first screen needs (written by the asset build): fetch these first.\n${boot_body}\n")

set(list_name asset-list.txt)
file(GLOB_RECURSE files RELATIVE ${ASSET_DIR} ${ASSET_DIR}/*)
list(REMOVE_ITEM files ${list_name})
list(SORT files)
list(JOIN files "\n" body)
set(content "# The files this game's asset folder must hold (written by the asset build).\n${body}\n")
write_if_changed(${ASSET_DIR}/${list_name} "${content}")
