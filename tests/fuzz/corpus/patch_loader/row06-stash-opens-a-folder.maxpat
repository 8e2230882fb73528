{"patcher": {"boxes": [{"box": {"id": "s", "maxclass": "newobj", "text": "stash~ row06 /tmp"}},
  {"box": {"id": "b", "maxclass": "newobj", "text": "buffer~ row06b"}},
  {"box": {"id": "l", "maxclass": "newobj", "text": "loadbang"}},
  {"box": {"id": "m", "maxclass": "message", "text": "read /dev/null"}}],
 "lines": [{"patchline": {"source": ["l", 0], "destination": ["m", 0]}},
           {"patchline": {"source": ["m", 0], "destination": ["b", 0]}}]}}
