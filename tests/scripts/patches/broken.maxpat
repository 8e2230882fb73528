{"patcher": {"boxes": [ {"box": {"id": "a", "maxclass": "newobj", "text": "print"}} ]
