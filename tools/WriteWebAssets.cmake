# Writes WEB_DIR, the asset folder a browser downloads: ASSET_DIR's files, with each picture drawn
# from a palette of 256 colours where that leaves it within QUALITY (pngquant's measure of how close it
# stays; it dithers, so smooth gradients do not band) and makes it smaller. A picture that would lose
# more, or gain nothing, is copied as it is. Every other file is copied unchanged. Only pictures newer
# than their copy are done again, so a rebuild costs what changed. SHARD of SHARDS: this run does every
# SHARDS-th file from the SHARD-th on, so several runs share the work.
foreach(var ASSET_DIR WEB_DIR PNGQUANT QUALITY SHARDS)
  if(NOT ${var})
    message(FATAL_ERROR "WriteWebAssets.cmake needs -D${var}=...")
  endif()
endforeach()

file(STRINGS ${ASSET_DIR}/asset-list.txt names REGEX "^[^#]")
list(APPEND names asset-list.txt)
set(kept "")
set(index 0)
foreach(name ${names})
  set(src ${ASSET_DIR}/${name})
  set(dst ${WEB_DIR}/${name})
  list(APPEND kept ${dst})
  math(EXPR mine "${index} % ${SHARDS}")
  math(EXPR index "${index} + 1")
  if(NOT mine EQUAL SHARD OR NOT "${src}" IS_NEWER_THAN "${dst}")
    continue()
  endif()
  get_filename_component(dir ${dst} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(name MATCHES "\\.png$")
    file(REMOVE ${dst}.tmp)
    execute_process(
      COMMAND ${PNGQUANT} --quality=${QUALITY} --speed 3 --skip-if-larger --strip --force --output ${dst}.tmp ${src}
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    # 98: no smaller; 99: not within QUALITY. Either way the picture goes as it is.
    if(status EQUAL 0)
      file(RENAME ${dst}.tmp ${dst})
      continue()
    elseif(NOT status EQUAL 98 AND NOT status EQUAL 99)
      message(FATAL_ERROR "pngquant failed on ${src} (${status})")
    endif()
    file(REMOVE ${dst}.tmp)
  endif()
  file(COPY_FILE ${src} ${dst})
endforeach()

# Files the asset folder no longer has (not another run's picture in the making).
file(GLOB_RECURSE present ${WEB_DIR}/*)
foreach(file ${present})
  list(FIND kept ${file} at)
  if(at EQUAL -1 AND NOT file MATCHES "\\.tmp$")
    file(REMOVE ${file})
  endif()
endforeach()
