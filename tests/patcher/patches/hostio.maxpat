{
	"patcher": {
		"fileversion": 1,
		"rect": [
			0,
			0,
			600,
			400
		],
		"boxes": [
			{
				"box": {
					"id": "in1",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					],
					"text": "in 1"
				}
			},
			{
				"box": {
					"id": "out1",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						20,
						80,
						60.0,
						22.0
					],
					"text": "out 1"
				}
			},
			{
				"box": {
					"id": "sub",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 0,
					"patching_rect": [
						200,
						20,
						60.0,
						22.0
					],
					"text": "p deeper",
					"patcher": {
						"fileversion": 1,
						"rect": [
							0,
							0,
							600,
							400
						],
						"boxes": [
							{
								"box": {
									"id": "i",
									"maxclass": "newobj",
									"numinlets": 0,
									"numoutlets": 1,
									"patching_rect": [
										20,
										20,
										60.0,
										22.0
									],
									"text": "in 2"
								}
							},
							{
								"box": {
									"id": "c",
									"maxclass": "comment",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										80,
										20,
										60.0,
										22.0
									],
									"text": "inside"
								}
							}
						],
						"lines": []
					}
				}
			},
			{
				"box": {
					"id": "m",
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						300,
						20,
						60.0,
						22.0
					],
					"text": "hello"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"in1",
						0
					],
					"destination": [
						"out1",
						0
					]
				}
			}
		]
	}
}