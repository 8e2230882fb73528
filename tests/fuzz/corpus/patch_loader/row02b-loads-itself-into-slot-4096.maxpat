{"patcher": {"boxes": [{"box": {"id": "h", "maxclass": "newobj", "text": "patchpool~ declareio 0 1 0 0 2"}},
  {"box": {"id": "l", "maxclass": "newobj", "text": "loadbang"}},
  {"box": {"id": "m", "maxclass": "message", "text": "loadpatch 4096 fuzzed"}}],
 "lines": [{"patchline": {"source": ["l", 0], "destination": ["m", 0]}},
           {"patchline": {"source": ["m", 0], "destination": ["h", 0]}}]}}
