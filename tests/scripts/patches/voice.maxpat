{
	"patcher": {
		"fileversion": 1,
		"appversion": {
			"major": 8
		},
		"rect": [
			0,
			0,
			600,
			400
		],
		"boxes": [
			{
				"box": {
					"id": "lb",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						400,
						20,
						60.0,
						22.0
					],
					"text": "loadbang"
				}
			},
			{
				"box": {
					"id": "hello",
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						400,
						60,
						60.0,
						22.0
					],
					"text": "#1 #2 loaded"
				}
			},
			{
				"box": {
					"id": "pr",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						400,
						100,
						60.0,
						22.0
					],
					"text": "print #1"
				}
			},
			{
				"box": {
					"id": "in0",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "in1",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						200,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "got",
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						20,
						60,
						60.0,
						22.0
					],
					"text": "got $1 #1"
				}
			},
			{
				"box": {
					"id": "sub",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						200,
						60,
						60.0,
						22.0
					],
					"text": "p inside",
					"patcher": {
						"fileversion": 1,
						"appversion": {
							"major": 8
						},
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
									"maxclass": "inlet",
									"numinlets": 0,
									"numoutlets": 1,
									"patching_rect": [
										20,
										20,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "m",
									"maxclass": "message",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										20,
										60,
										60.0,
										22.0
									],
									"text": "inner $1 $2"
								}
							},
							{
								"box": {
									"id": "o",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										20,
										100,
										60.0,
										22.0
									]
								}
							}
						],
						"lines": [
							{
								"patchline": {
									"source": [
										"i",
										0
									],
									"destination": [
										"m",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"m",
										0
									],
									"destination": [
										"o",
										0
									]
								}
							}
						]
					}
				}
			},
			{
				"box": {
					"id": "out0",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						120,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "out1",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						200,
						120,
						60.0,
						22.0
					]
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"lb",
						0
					],
					"destination": [
						"hello",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"hello",
						0
					],
					"destination": [
						"pr",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"in0",
						0
					],
					"destination": [
						"got",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"got",
						0
					],
					"destination": [
						"out0",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"in1",
						0
					],
					"destination": [
						"sub",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"sub",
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