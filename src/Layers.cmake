# The layers of src/, lowest first. A layer sees its own folders and every layer it lists under
# SEES (transitively); nothing else. Read by src/CMakeLists.txt (include paths, link order) and by
# cmake/CheckLayers.cmake (the include check that runs before every build).
#
#   engine <- platform/*          engine <- util
#   catalogue <- online <- root <- cards <- round <- screens <- content <- app
#   server uses catalogue only
# A folder's detail/ subfolder (engine/detail) is for that folder's own files only.
set(TB_LAYERS engine util headless gl al sdl catalogue online root cards round screens content
    server app)

set(TB_LAYER_engine_DIRS engine)
set(TB_LAYER_util_DIRS util)
set(TB_LAYER_util_SEES engine)
set(TB_LAYER_headless_DIRS platform/headless)
set(TB_LAYER_headless_SEES engine)
set(TB_LAYER_gl_DIRS platform/gl)
set(TB_LAYER_gl_SEES engine)
set(TB_LAYER_al_DIRS platform/al)
set(TB_LAYER_al_SEES engine)
set(TB_LAYER_sdl_DIRS platform/sdl)
set(TB_LAYER_sdl_SEES gl al)
set(TB_LAYER_catalogue_DIRS catalogue)
set(TB_LAYER_catalogue_SEES util)
set(TB_LAYER_online_DIRS online)
set(TB_LAYER_online_SEES catalogue)
set(TB_LAYER_root_DIRS root)
set(TB_LAYER_root_SEES online)
set(TB_LAYER_cards_DIRS cards)
set(TB_LAYER_cards_SEES root)
set(TB_LAYER_round_DIRS round)
set(TB_LAYER_round_SEES cards)
set(TB_LAYER_screens_DIRS screens)
set(TB_LAYER_screens_SEES round)
set(TB_LAYER_content_DIRS content)
set(TB_LAYER_content_SEES screens)
set(TB_LAYER_server_DIRS server)
set(TB_LAYER_server_SEES catalogue)
set(TB_LAYER_app_DIRS app)
set(TB_LAYER_app_SEES content headless sdl)

set(TB_ALL_DIRS)
foreach(_l ${TB_LAYERS})
  list(APPEND TB_ALL_DIRS ${TB_LAYER_${_l}_DIRS})
endforeach()

# The layer a folder of src/ belongs to, or its nearest parent's (empty when none).
function(tb_layer_of_dir dir out)
  set(_found)
  while(dir AND NOT _found)
    foreach(_l ${TB_LAYERS})
      if(dir IN_LIST TB_LAYER_${_l}_DIRS)
        set(_found ${_l})
      endif()
    endforeach()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Every folder the layer may include from: its own and those of the layers below it.
function(tb_visible_dirs layer out)
  set(_todo ${layer})
  set(_done)
  set(_dirs)
  while(_todo)
    list(POP_FRONT _todo _l)
    if(_l IN_LIST _done)
      continue()
    endif()
    list(APPEND _done ${_l})
    list(APPEND _dirs ${TB_LAYER_${_l}_DIRS})
    list(APPEND _todo ${TB_LAYER_${_l}_SEES})
  endwhile()
  set(${out} ${_dirs} PARENT_SCOPE)
endfunction()
